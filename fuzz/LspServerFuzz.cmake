lxq_fuzz(lsp_server_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/LspServerFuzz.cpp LIBS lxq_server kit_core)
