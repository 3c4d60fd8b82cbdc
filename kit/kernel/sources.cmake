set(KIT_KERNEL_SOURCES
  kernel/Image.cpp
  kernel/NodeLock.cpp
  kernel/Semaphore.cpp
  kernel/Thread.cpp
  kernel/Time.cpp)
