// The memory of the threads that count faces for --jobs. A face of a large
// collection costs megabytes of buffers that FreeType takes and gives back;
// every fresh page of them is a fault, and every heap that grows or shrinks
// changes the process's map, which stops the faults of all the other
// threads until it is done. With eight threads that cost more than the
// counting.
#pragma once

namespace korvasto::cli {

// Keeps what is freed in the heap it came from, for the next face to take
// again, instead of handing it back to the system (and large blocks come
// from the heap too). For a process that counts many faces and then ends.
// Call before the threads start.
void keep_freed_memory();

// Grows the calling thread's heap once, to what the largest faces take, so
// that it need not grow step by step while faces are counted.
void reserve_thread_memory();

}  // namespace korvasto::cli
