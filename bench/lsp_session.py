#!/usr/bin/env python3
"""A scripted editor session against `lxq lsp`, for profiling and for
comparing what the server sends before and after a change.

Ten documents of about 1 MB each are opened (plain text, Markdown, code and
HTML, some with characters outside ASCII so that UTF-16 positions differ
from bytes), then edited with ranges: a letter typed and taken out, lines
joined, a paragraph cut, a range across many paragraphs replaced, a whole
document replaced; code actions and both commands are asked for; the
documents are closed and the server shut down. After every message that
changes a document the client waits for that document's diagnostics, and
after every request for its answer, so the server's output is the same on
every run.

usage: bench/lsp_session.py LXQ [OUTPUT] [-- WRAPPER...]
  LXQ      the lxq program
  OUTPUT   where every frame the server sent is written, in order
  WRAPPER  a command put before it (heaptrack, /usr/bin/time -v, ...)
Environment: DOC_BYTES (default 1000000), DOCS (default 10).
The dictionary is the bundled one, copied into a temporary folder (the
session adds a word to it).
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

WORD_LIST = "/usr/share/dict/american-english-large"


def words():
    with open(WORD_LIST, encoding="utf-8") as f:
        return [w.strip() for w in f if w.strip() and "'" not in w]


def make_text(words, size, seed, kind):
    rand = random.Random(seed)
    out = []
    length = 0
    line = 0
    in_paragraph = 0
    if kind == "markdown":
        out.append("---\ntitle: Teh test\n---\n# A brwon heading\n\n")
    while length < size:
        word = rand.choice(words)
        if rand.randrange(100) < 2 and len(word) > 3:
            word = word[0] + word[2] + word[1] + word[3:]
        if in_paragraph == 0 and word[0].islower():
            word = word[0].upper() + word[1:]
        r = rand.randrange(1000)
        if r < 3:
            word = "caf\u00e9 " + word
        elif r < 5:
            word = "\U0001F600 " + word
        elif r < 6:
            word = "\u4e2d\u6587 " + word
        elif r < 8:
            word = word + " " + word
        if kind == "markdown" and r == 9:
            word = "`cdoe` " + word
        piece = word
        in_paragraph += 1
        line += len(piece)
        if in_paragraph == 100:
            piece += ".\n\n"
            if kind == "markdown" and rand.randrange(8) == 0:
                piece += "```sh\nsee wrod\n```\n\n"
            in_paragraph = 0
            line = 0
        elif line > 72:
            piece += "\n"
            line = 0
        else:
            piece += " "
            line += 1
        out.append(piece)
        length += len(piece.encode("utf-8"))
    text = "".join(out)
    if kind == "python":
        lines = text.split("\n")
        text = "\n".join(("# " + l if i % 3 else "x_%d = '%s'" % (i, l.replace("'", ""))) if l else ""
                         for i, l in enumerate(lines))
    elif kind == "html":
        text = "<html><body>\n" + text.replace("\n\n", "</p>\n\n<p class=\"x\">") + "</body></html>\n"
    return text


class Client:
    def __init__(self, command, output, env):
        self.proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)
        self.output = output
        self.next_id = 1

    def send(self, message):
        body = json.dumps(message, ensure_ascii=False).encode("utf-8")
        self.proc.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.proc.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise SystemExit("lxq lsp ended early")
            if line == b"\r\n":
                break
            name, _, value = line.decode().partition(":")
            if name.lower() == "content-length":
                length = int(value)
        body = self.proc.stdout.read(length)
        self.output.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        return json.loads(body)

    # Waits for the answer and, after it, for the diagnostics of `uris`.
    def request(self, method, params, uris=()):
        id = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": id, "method": method, "params": params})
        answer = None
        waiting = set(uris)
        while answer is None or waiting:
            message = self.read()
            if message.get("id") == id:
                answer = message
            elif message.get("method") == "textDocument/publishDiagnostics":
                waiting.discard(message["params"]["uri"])
        return answer

    def notify(self, method, params, wait_uri=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})
        while wait_uri is not None:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics" and message["params"]["uri"] == wait_uri:
                return message


def main():
    args = sys.argv[1:]
    wrapper = []
    if "--" in args:
        wrapper = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    lxq = os.path.abspath(args[0])
    output_path = args[1] if len(args) > 1 else os.devnull
    size = int(os.environ.get("DOC_BYTES", "1000000"))
    count = int(os.environ.get("DOCS", "10"))
    folder = tempfile.mkdtemp(prefix="lxq-lsp-session-")
    try:
        dictionary = os.path.join(folder, "words.lxqd")
        shutil.copy(os.path.join(os.path.dirname(lxq), "English (American).lxqd"), dictionary)
        env = dict(os.environ)
        for name in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            path = os.path.join(folder, name.lower())
            os.makedirs(path, mode=0o700)
            env[name] = path
        all_words = words()
        kinds = [("plaintext", "txt"), ("markdown", "md"), ("python", "py"), ("html", "html")]
        texts = []
        for i in range(count):
            language, extension = kinds[i % len(kinds)]
            texts.append((language, "file:///doc%d.%s" % (i, extension), make_text(all_words, size, 100 + i, language)))
        with open(output_path, "wb") as output:
            client = Client(wrapper + [lxq, "lsp", "--dict", dictionary], output, env)
            client.request("initialize", {"capabilities": {}, "initializationOptions": {"options": {"CheckDup": True}}})
            client.notify("initialized", {})
            started = time.monotonic()
            for language, uri, text in texts:
                client.notify("textDocument/didOpen",
                              {"textDocument": {"uri": uri, "languageId": language, "version": 1, "text": text}}, uri)
            opened = time.monotonic() - started

            version = [2]

            def change(uri, changes):
                version[0] += 1
                client.notify("textDocument/didChange",
                              {"textDocument": {"uri": uri, "version": version[0]}, "contentChanges": changes}, uri)

            def span(l1, c1, l2, c2):
                return {"start": {"line": l1, "character": c1}, "end": {"line": l2, "character": c2}}

            first = texts[0][1]
            # A letter typed in the middle and taken out; a line joined to
            # the next; a paragraph cut; many paragraphs replaced at once.
            change(first, [{"range": span(7000, 10, 7000, 10), "text": "x"}])
            change(first, [{"range": span(7000, 10, 7000, 11), "text": ""}])
            change(first, [{"range": span(100, 0, 101, 0), "text": ""}])
            change(first, [{"range": span(200, 5, 200, 5), "text": "\n\nA nwe paragraph.\n\n"}])
            change(first, [{"range": span(300, 0, 9000, 3), "text": "Gone, all of it.\n"}])
            # Several changes in one message, past the end and inside an emoji.
            for language, uri, text in texts[1:4]:
                change(uri, [{"range": span(10, 2, 10, 2), "text": "\U0001F600 wrod "},
                             {"range": span(10, 3, 10, 3), "text": "a"},
                             {"range": span(999999, 0, 999999, 5), "text": "\nThe ned.\n"}])
            # A whole document replaced, then an edit of the new text.
            change(texts[4][1], [{"text": texts[5][2]}])
            change(texts[4][1], [{"range": span(50, 0, 60, 0), "text": "Teh\n"}])
            # Code actions over the first lines, a skip and an add.
            for language, uri, text in texts[:4]:
                client.request("textDocument/codeAction",
                               {"textDocument": {"uri": uri}, "range": span(0, 0, 40, 0), "context": {"diagnostics": []}})
            client.request("workspace/executeCommand", {"command": "lexiquette.skipWord", "arguments": [first, "nwe"]},
                           [first])
            client.request("workspace/executeCommand", {"command": "lexiquette.addWord", "arguments": ["wrod"]},
                           [uri for language, uri, text in texts])
            for language, uri, text in texts:
                client.notify("textDocument/didSave", {"textDocument": {"uri": uri}}, uri)
            for language, uri, text in texts:
                client.notify("textDocument/didClose", {"textDocument": {"uri": uri}}, uri)
            client.request("shutdown", None)
            client.notify("exit", None)
            client.proc.stdin.close()
            status = client.proc.wait()
            print("opening %d documents of %d bytes: %.0f ms; exit status %d"
                  % (count, size, opened * 1000, status), file=sys.stderr)
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
