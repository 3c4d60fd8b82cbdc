#pragma once

// `lxq lsp [--dict FILE] [--stdio]`: a language server on standard input
// and output (LspServer), with the bundled dictionary, or FILE, unless the
// client names another. Messages on standard error only. Exit status 0
// after the client's shutdown and exit, 1 when it ended without them.

// argv[0] is "lsp". Returns the process's exit status.
int RunLspCommand(int argc, char** argv);
