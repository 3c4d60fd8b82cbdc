set(KIT_STORAGE_SOURCES
  storage/EntryRef.cpp)
