#pragma once

// Frames of the language server protocol's base layer: a header of
// "Name: value" lines, each ended by CR LF, an empty line, then exactly
// Content-Length bytes of body (a JSON text in UTF-8).
//
//   Content-Length: 52\r\n
//   Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n   (optional)
//   \r\n
//   {"jsonrpc":"2.0","id":1,"method":"initialize",...}
//
// LspFrameReader takes bytes as they come and hands back whole bodies; a
// header it cannot read is dropped up to its empty line and reported, so
// that one damaged frame costs only itself. LspFrame writes the same layout.

#include <string>
#include <string_view>

// The largest body taken: a frame announcing more is damaged.
constexpr size_t kLspMaxBody = 64u << 20;
// The longest header: a header still unfinished after this is damaged.
constexpr size_t kLspMaxHeader = 8192;

class LspFrameReader {
public:
	enum Result {
		FRAME_NEEDS_MORE, // no whole frame yet
		FRAME_BODY, // *body holds the next body
		FRAME_DAMAGED, // a damaged header was dropped; *body holds why
	};

	void Append(std::string_view bytes) { fBuffer.append(bytes); }
	Result Next(std::string* body);
	// True while bytes of an unfinished frame are held.
	bool HasPartialFrame() const { return fBuffer.size() > fStart; }

private:
	Result Damaged(size_t headerEnd, const char* why, std::string* body);

	std::string fBuffer;
	// Bytes of fBuffer before fStart are taken already.
	size_t fStart = 0;
};

// The frame that carries `body`.
std::string LspFrame(std::string_view body);
