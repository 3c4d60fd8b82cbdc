lxq_fuzz(suggestions_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/SuggestionsFuzz.cpp LIBS suggestions checking dictionary kit_core)
