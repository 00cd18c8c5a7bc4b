// Start-up: the program directory becomes the current one, the carried files
// are written there when missing, and the main window runs.
#pragma once

// The entry point: runs the start sequence; the process ends when it returns.
void StartProgram();
