lxq_fuzz(socket_frame_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SocketFrameFuzz.cpp LIBS kit_core)
