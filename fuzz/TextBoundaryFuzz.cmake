lxq_fuzz(text_boundary_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextBoundaryFuzz.cpp LIBS checking kit_core)
