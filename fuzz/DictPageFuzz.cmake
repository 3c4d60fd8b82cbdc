lxq_fuzz(dict_page_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/DictPageFuzz.cpp LIBS dictionary)
