#pragma once
// The CPUs this process may run on: its affinity mask as taskset or a container sets it, never
// the machine's count. Worker counts follow it. At least 1.
int UsableCpuCount();
