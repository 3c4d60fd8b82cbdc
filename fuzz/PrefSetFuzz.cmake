lxq_fuzz(pref_set_fuzz SOURCES PrefSetFuzz.cpp LIBS prefs kit_core)
