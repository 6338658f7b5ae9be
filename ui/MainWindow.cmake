# The board image, the main window and the program.
add_library(tollyra_ui STATIC
  Application.cpp Application.h
  BoardImage.cpp BoardImage.h
  Unit1.cpp Unit1.h
  SingleInstance.cpp SingleInstance.h
)
target_link_libraries(tollyra_ui PUBLIC tollyra_dialogs tollyra_core Qt6::Widgets)

# The game's own pictures, built in: the program falls back to them when the
# working directory holds none it can use.
foreach(picture BKG.bmp Balls.bmp)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/data/${picture})
    message(FATAL_ERROR "data/${picture} is missing; tools/artgen makes it")
  endif()
endforeach()
qt_add_resources(tollyra_ui artwork PREFIX /tollyra BASE ${PROJECT_SOURCE_DIR}/data
  FILES ${PROJECT_SOURCE_DIR}/data/BKG.bmp ${PROJECT_SOURCE_DIR}/data/Balls.bmp)

add_executable(tollyra main.cpp)
target_link_libraries(tollyra PRIVATE tollyra_ui)
