# the main window: see ui/Unit1
