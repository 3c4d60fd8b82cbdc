lxq_fuzz(checking_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/CheckingFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/FuzzDictionary.cpp LIBS checking dictionary kit_core)
