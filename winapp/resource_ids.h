#pragma once

// The program's resources, shared by ferlune.rc and the code.
#define IDI_FERLUNE 1
#define IDI_DETECT 2
#define IDI_EXPORT 3
