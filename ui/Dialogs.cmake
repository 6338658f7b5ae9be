add_library(tollyra_dialogs STATIC
  Unit2.cpp Unit2.h
  Unit3.cpp Unit3.h
  Unit4.cpp Unit4.h
  AboutBoxUnit.cpp AboutBoxUnit.h
)
target_link_libraries(tollyra_dialogs PUBLIC tollyra_core Qt6::Widgets)
