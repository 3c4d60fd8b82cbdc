set(KIT_SUPPORT_SOURCES
  support/ByteOrder.cpp
  support/Errors.cpp
  support/Locker.cpp
  support/MacRoman.cpp)
