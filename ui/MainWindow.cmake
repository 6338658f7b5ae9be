# The board image, the main window and the program.
add_library(tollyra_ui STATIC
  Application.cpp Application.h
  BoardImage.cpp BoardImage.h
  BoardPictures.cpp BoardPictures.h
  Unit1.cpp Unit1.h
  PictureFile.cpp PictureFile.h
  SingleInstance.h
  ${TOLLYRA_PLATFORM_UI_SOURCES}
)
target_link_libraries(tollyra_ui PUBLIC tollyra_dialogs tollyra_core tollyra_platform Qt6::Widgets)

# The game's own pictures, built in: the program falls back to them when the
# working directory holds none it can use.
set(pictures)
foreach(picture IN LISTS TOLLYRA_FALLBACK_PICTURES)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/data/${picture})
    message(FATAL_ERROR "data/${picture} is missing; tools/artgen makes it")
  endif()
  list(APPEND pictures ${PROJECT_SOURCE_DIR}/data/${picture})
endforeach()
qt_add_resources(tollyra_ui artwork PREFIX /tollyra BASE ${PROJECT_SOURCE_DIR}/data FILES ${pictures})

# The window icon, in the sizes ui/Application.cpp names.
set(window_icons)
foreach(size 16 24 32 48 64)
  list(APPEND window_icons ${PROJECT_SOURCE_DIR}/data/icons/tollyra-${size}.png)
endforeach()
qt_add_resources(tollyra_ui window_icon PREFIX /tollyra BASE ${PROJECT_SOURCE_DIR}/data FILES ${window_icons})
target_compile_definitions(tollyra_ui PRIVATE TOLLYRA_APP_ID="${TOLLYRA_APP_ID}")

add_executable(tollyra main.cpp)
target_link_libraries(tollyra PRIVATE tollyra_ui)
# A window program on Windows: started from Explorer or a shortcut, it opens
# no console window beside the game.
set_target_properties(tollyra PROPERTIES WIN32_EXECUTABLE ON)
tollyra_windows_resources(tollyra DESCRIPTION "Tollyra — логическая игра" ICON DPI)
