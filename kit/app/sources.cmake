set(KIT_APP_SOURCES
  app/ProgramAlert.cpp)
