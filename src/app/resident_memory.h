// How much memory this process holds: the robot child's minute reports and the memory benchmark.
#pragma once

// This process's resident memory in KiB, from /proc (0 where it cannot be read).
long residentKiB();
