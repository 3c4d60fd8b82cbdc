#pragma once

// The program's one synchronous alert: a "Message" alert with the text and
// an "OK" button. Every part of the program tells the user things through
// ShowAlert; what actually shows the alert is one replaceable function, so
// that the window system can install a real alert and tests can capture the
// texts. Until one is installed the text is written to standard error.
//
// The program's texts are Mac Roman (they may hold the words being
// checked); ShowAlert converts them, and the alert function receives UTF-8.
//
// ShowAlert may be called from any thread; it returns when the alert has
// been dismissed.

typedef void (*alert_function)(const char* text);

void ShowAlert(const char* text);

// Installs `function` (null restores the default) and returns the previous one.
alert_function SetAlertFunction(alert_function function);
