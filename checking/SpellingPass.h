#pragma once

// The spelling pass over a chunk's items: looks every word up, marks the
// problems and moves them to the front of itemTable in document order,
// setting checkRun.problemCount; then releases the chunk's kept block texts
// and empties the table. The caller holds DictStoreLock.

void SpellingPass();
