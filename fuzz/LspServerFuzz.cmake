lxq_fuzz(lsp_server_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LspServerFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/FuzzDictionary.cpp LIBS lxq_server kit_core)
