lxq_fuzz(resources_fuzz SOURCES ResourcesFuzz.cpp LIBS kit_core)
