#pragma once

// lxq's alert function: every alert of the engine becomes one line
// "lxq: text" on standard error. While alerts are held they are kept
// instead, for a caller that reports them in its own words.

#include <string>
#include <vector>

// Installs the alert function for the rest of the process.
void InstallToolAlert();

// Runs a command with the alert function installed and the dictionary store
// locked throughout. A fatal dictionary problem, whose alert is already on
// standard error, ends the command with exit status 1.
int RunToolCommand(int (*command)(int argc, char** argv), int argc, char** argv);

// Starts keeping alerts.
void HoldToolAlerts();

// Stops keeping alerts and returns those kept, one line each.
std::vector<std::string> ReleaseToolAlerts();

// The text on one line: line breaks become single spaces.
std::string OneLine(const char* text);
