# The four auxiliary windows: Designer forms with their handlers.
add_library(tollyra_dialogs STATIC
  Unit2.cpp Unit2.h Unit2.ui
  Unit3.cpp Unit3.h Unit3.ui
  Unit4.cpp Unit4.h Unit4.ui
  AboutBoxUnit.cpp AboutBoxUnit.h AboutBoxUnit.ui
  Codepage.cpp Codepage.h
  Forms.cpp Forms.h
  dialogs.qrc
)
target_link_libraries(tollyra_dialogs PUBLIC tollyra_core Qt6::Widgets)
