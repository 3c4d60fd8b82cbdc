if(LXQ_INTERFACE)
  lxq_fuzz(picture_archive_fuzz SOURCES PictureArchiveFuzz.cpp LIBS kit_interface)
endif()
