// The producer's exit statuses and its one-line error reports.
#pragma once

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Writes "scripack: ", the message and a newline to standard error.
void ReportError(const char* format, ...) __attribute__((format(printf, 1, 2)));
