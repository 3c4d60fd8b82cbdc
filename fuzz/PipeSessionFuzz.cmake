lxq_fuzz(pipe_session_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PipeSessionFuzz.cpp LIBS lxq_server kit_core)
