#pragma once

// The Textport protocol's message codes and names, shared by the server
// (TextportSession) and by clients (tools/textport-demo). docs/textport.md
// describes the protocol for programs not built on our kit.

#include "kit/support/SupportDefs.h"

enum : uint32 {
	MSG_TEXTPORT_BATCH = FourCC("Btch"), // client -> server: "Index" int32, "Target" messengers
	MSG_TEXTPORT_ABORT = FourCC("TPAb"), // client -> server: withdraw the request
	MSG_TEXTPORT_ENDED = FourCC("TPtp"), // server -> the batch's return address: the session ended
};

// The attributes that mark a server's executable (and the index clients
// query for the first).
constexpr const char* kTextportServerAttribute = "TextportServer";
constexpr const char* kMenuStringCountAttribute = "Menu String Count";
constexpr const char* kMenuString0Attribute = "Menu String 0";
