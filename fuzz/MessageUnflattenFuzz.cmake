lxq_fuzz(message_unflatten_fuzz SOURCES MessageUnflattenFuzz.cpp LIBS kit)
