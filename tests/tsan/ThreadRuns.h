#pragma once

// Each run drives real parts from several threads for a few seconds on the calling thread, which is the
// framework's message thread; it returns false when what the parts hold afterwards is not sane. The races
// themselves are ThreadSanitizer's to report.
bool runStateThreads(double seconds);
bool runProcessorThreads(double seconds);
bool runClapThreads(double seconds);
bool runSettingsThreads(double seconds);
