lxq_fuzz(pipe_session_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/PipeSessionFuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/FuzzDictionary.cpp
  LIBS lxq_server kit_core)
