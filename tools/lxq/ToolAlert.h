#pragma once

// lxq's alert function: every alert of the engine becomes one line
// "lxq: text" on standard error. While alerts are held they are kept
// instead, for a caller that reports them in its own words.

#include <string>
#include <vector>

// Installs the alert function for the rest of the process.
void InstallToolAlert();

// Starts keeping alerts.
void HoldToolAlerts();

// Stops keeping alerts and returns those kept, one line each.
std::vector<std::string> ReleaseToolAlerts();

// The text on one line: line breaks become single spaces.
std::string OneLine(const char* text);
