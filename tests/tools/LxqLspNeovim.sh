#!/usr/bin/env bash
# A real editor as the language server's client: headless Neovim opens a
# file with two misspellings through `lxq lsp`, receives two diagnostics,
# applies the first quick fix of the first and writes the corrected file,
# then runs the "Add" action of the second, which reaches the dictionary.
# Every wait is on the editor's events (vim.wait with a predicate), bounded.
# Usage: LxqLspNeovim.sh LXQ
set -euo pipefail
lxq=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v nvim >/dev/null || fail "nvim is not installed (scripts/deps.sh test)"

printf 'the\nquick\nbrown\nfox\njumps\nover\nlazy\ndog\n' >"$dir/words"
"$lxq" dict build "$dir/words" "$dir/tiny.lxqd" >/dev/null
printf 'The quick brwon fox jumps over the lazy dgo.\n' >"$dir/text.txt"

cat >"$dir/client.lua" <<'LUA'
local function fail(message)
  io.stderr:write('FAIL: ' .. message .. '\n')
  vim.cmd('cquit 1')
end
local function wait_for(what, predicate)
  if not vim.wait(20000, predicate, 10) then fail('no ' .. what) end
end
vim.cmd('edit ' .. vim.fn.fnameescape(vim.env.LSP_FILE))
local buffer = vim.api.nvim_get_current_buf()
local exit_code
local id = vim.lsp.start_client({
  name = 'lexiquette',
  on_exit = function(code) exit_code = code end,
  cmd = { vim.env.LSP_LXQ, 'lsp', '--dict', vim.env.LSP_DICT },
  root_dir = vim.env.LSP_DIR,
})
if not id then fail('the server did not start') end
vim.lsp.buf_attach_client(buffer, id)
wait_for('two diagnostics', function() return #vim.diagnostic.get(buffer) == 2 end)
local diagnostics = vim.diagnostic.get(buffer)
table.sort(diagnostics, function(a, b) return a.col < b.col end)
local first = diagnostics[1]
local client = vim.lsp.get_client_by_id(id)
local answer = client.request_sync('textDocument/codeAction', {
  textDocument = { uri = vim.uri_from_bufnr(buffer) },
  range = { start = { line = first.lnum, character = first.col },
            ['end'] = { line = first.end_lnum, character = first.end_col } },
  context = { diagnostics = {} },
}, 20000, buffer)
if not answer or answer.err or not answer.result or not answer.result[1] then
  fail('no code action: ' .. vim.inspect(answer))
end
local fix = answer.result[1]
if not fix.isPreferred then fail('the first action is not preferred: ' .. vim.inspect(fix)) end
vim.lsp.util.apply_workspace_edit(fix.edit, client.offset_encoding)
vim.cmd('write')
wait_for('one diagnostic after the fix', function() return #vim.diagnostic.get(buffer) == 1 end)
local second = vim.diagnostic.get(buffer)[1]
answer = client.request_sync('textDocument/codeAction', {
  textDocument = { uri = vim.uri_from_bufnr(buffer) },
  range = { start = { line = second.lnum, character = second.col },
            ['end'] = { line = second.end_lnum, character = second.end_col } },
  context = { diagnostics = {} },
}, 20000, buffer)
local add
for _, action in ipairs(answer and answer.result or {}) do
  if action.command and action.command.command == 'lexiquette.addWord' then add = action.command end
end
if not add then fail('no Add action: ' .. vim.inspect(answer)) end
client.request_sync('workspace/executeCommand', { command = add.command, arguments = add.arguments }, 20000, buffer)
wait_for('no diagnostic after the add', function() return #vim.diagnostic.get(buffer) == 0 end)
client.stop()
-- The server exits once it has saved the added word.
wait_for('the server to exit', function() return exit_code ~= nil end)
if exit_code ~= 0 then fail('the server exited with ' .. exit_code) end
vim.cmd('qall!')
LUA

XDG_STATE_HOME="$dir/state" XDG_DATA_HOME="$dir/data" XDG_CACHE_HOME="$dir/cache" XDG_CONFIG_HOME="$dir/config" \
  LSP_LXQ=$lxq LSP_DICT="$dir/tiny.lxqd" LSP_FILE="$dir/text.txt" LSP_DIR=$dir \
  nvim --headless -u NONE -i NONE -n --cmd 'set noswapfile' -c "luafile $dir/client.lua" </dev/null
expected='The quick brown fox jumps over the lazy dgo.'
[ "$(cat "$dir/text.txt")" = "$expected" ] || fail "the file reads: $(cat "$dir/text.txt")"
# The server has saved the word before it exits.
[ "$("$lxq" dict lookup "$dir/tiny.lxqd" dgo)" = "dgo	found" ] || fail "the added word is not in the dictionary"
echo "ok: Neovim corrected a file through lxq lsp"
