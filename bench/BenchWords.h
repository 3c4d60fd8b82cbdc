#pragma once

// Word lists for the benchmarks: one UTF-8 word a line, kept in Mac Roman.

#include <fstream>
#include <string>
#include <vector>

#include "kit/support/MacRoman.h"

// The words of the file at `path` in Mac Roman, in file order; empty lines
// and words with no Mac Roman form are left out. Empty when the file cannot
// be read.
inline std::vector<std::string> ReadMacRomanWords(const char* path)
{
	std::ifstream in(path);
	std::vector<std::string> words;
	std::string line;
	while (std::getline(in, line)) {
		std::string word;
		if (!line.empty() && Utf8ToMacRoman(line, &word))
			words.push_back(word);
	}
	return words;
}
