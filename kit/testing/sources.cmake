set(KIT_TESTING_SOURCES
  testing/TestDriver.cpp)
