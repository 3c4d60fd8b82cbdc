lxq_fuzz(dict_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/DictFileFuzz.cpp LIBS dictionary)
