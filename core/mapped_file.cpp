#include "core/mapped_file.h"

#ifdef _WIN32

namespace korvasto {

// Windows does not let a mapped file be shortened, but reading through the
// stream is fast enough there; no map is made.
std::shared_ptr<mapped_file> mapped_file::map(std::FILE*, std::size_t) { return nullptr; }
mapped_file::~mapped_file() = default;
bool mapped_file::changed() const { return false; }

}  // namespace korvasto

#else

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace korvasto {
namespace {

// The maps the handler knows of. A slot is taken by a map while it lives; the
// handler reads the slots without a lock, so each field is an atomic, and a
// slot is marked free only after its map is gone from the handler's view.
struct map_slot {
  std::atomic<std::uintptr_t> base{0};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> changed{false};
  std::atomic<bool> taken{false};
};
// More than the threads that read fonts at once; a file past that is read as
// a stream.
constexpr std::size_t slot_count = 256;
std::array<map_slot, slot_count> slots;

struct sigaction earlier_action;

// Ends the process as the signal would have without this handler, or hands
// the signal to the handler that was there before.
void pass_on(int signal, siginfo_t* info, void* context) {
  if (earlier_action.sa_flags & SA_SIGINFO) {
    if (earlier_action.sa_sigaction) {
      earlier_action.sa_sigaction(signal, info, context);
      return;
    }
  } else if (earlier_action.sa_handler != SIG_DFL && earlier_action.sa_handler != SIG_IGN) {
    earlier_action.sa_handler(signal);
    return;
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  // Returning retries the faulting read, which now raises the signal with its
  // default action; a raised one (kill) is raised again here.
  if (info->si_code <= 0) raise(signal);
}

void on_bus_error(int signal, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (auto& slot : slots) {
    if (!slot.taken.load(std::memory_order_acquire)) continue;
    const auto base = slot.base.load(std::memory_order_acquire);
    const auto size = slot.size.load(std::memory_order_acquire);
    if (address < base || address - base >= size) continue;
    // The page of the map that the file no longer backs becomes a page of
    // zeros; the read that failed is then done again and reads those.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* at = reinterpret_cast<void*>(address & ~(page - 1));
    if (mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
      break;
    }
    slot.changed.store(true, std::memory_order_release);
    return;
  }
  pass_on(signal, info, context);
}

bool install_handler() {
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGBUS, &action, &earlier_action) == 0;
}

bool handler_installed() {
  static const bool installed = install_handler();
  return installed;
}

// A file as the system knows it, to tell whether a map of it can be shared.
struct file_identity {
  dev_t device;
  ino_t inode;
  std::size_t size;
  std::int64_t modified_s;
  long modified_ns;
  bool operator==(const file_identity&) const = default;
};

std::mutex shared_mutex;
std::vector<std::pair<file_identity, std::weak_ptr<mapped_file> > > shared_maps;

std::shared_ptr<mapped_file> map_anew(std::FILE* file, std::size_t size) {
  std::size_t slot = 0;
  for (; slot < slot_count; ++slot) {
    bool expected = false;
    if (!slots[slot].taken.load(std::memory_order_relaxed) &&
        slots[slot].taken.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
      break;
    }
  }
  if (slot == slot_count) return nullptr;
  void* base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(file), 0);
  if (base == MAP_FAILED) {
    slots[slot].taken.store(false, std::memory_order_release);
    return nullptr;
  }
  auto& known = slots[slot];
  known.changed.store(false, std::memory_order_relaxed);
  known.size.store(size, std::memory_order_relaxed);
  known.base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
  return std::make_shared<mapped_file>(static_cast<const unsigned char*>(base), size,
                                       mapped_file::made_by_map{slot});
}

}  // namespace

std::shared_ptr<mapped_file> mapped_file::map(std::FILE* file, std::size_t size) {
  if (size == 0 || !handler_installed()) return nullptr;
  struct stat status {};
  if (fstat(fileno(file), &status) != 0) return nullptr;
  const file_identity identity{status.st_dev, status.st_ino, size,
                               static_cast<std::int64_t>(status.st_mtim.tv_sec),
                               status.st_mtim.tv_nsec};
  const std::lock_guard lock(shared_mutex);
  std::erase_if(shared_maps, [](const auto& known) { return known.second.expired(); });
  for (const auto& [known, map] : shared_maps) {
    if (known != identity) continue;
    if (auto shared = map.lock()) return shared;
  }
  auto made = map_anew(file, size);
  if (made) shared_maps.emplace_back(identity, made);
  return made;
}

mapped_file::~mapped_file() {
  auto& known = slots[slot_];
  known.base.store(0, std::memory_order_release);
  known.size.store(0, std::memory_order_release);
  munmap(const_cast<unsigned char*>(base_), size_);
  known.taken.store(false, std::memory_order_release);
}

bool mapped_file::changed() const { return slots[slot_].changed.load(std::memory_order_acquire); }

}  // namespace korvasto

#endif
