set(KIT_DESKTOP_SOURCES
  desktop/FilePanel.cpp)
