// SPDX-License-Identifier: GPL-3.0-or-later
#include "host/files/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "host/files/system_calls.h"

namespace zambbs::host {
namespace {

// F_GETFD only reads the descriptor's flags, so the probe changes nothing; on a closed number it
// fails with EBADF.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Notes every close and fails those of the descriptors named.
class CloseCalls : public SystemCalls {
 public:
  int Close(int fd) override {
    closed.push_back(fd);
    // The real close runs even for a descriptor in fail, so nothing leaks, and errno is set after
    // it so that the call cannot overwrite EIO.
    const int result = SystemCalls::Close(fd);
    for (int failing : fail) {
      if (failing == fd) {
        errno = EIO;
        return -1;
      }
    }
    return result;
  }
  std::vector<int> closed;
  std::vector<int> fail;
};

TEST(UniqueFd, ClosesWhatItOwnsOnceWhereverItWasMoved) {
  CloseCalls calls;
  SystemCallsInPlace in_place(calls);
  const int fd = OpenNull();
  ASSERT_GE(fd, 0);
  {
    UniqueFd first(fd);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    UniqueFd third;
    third = std::move(second);
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(calls.closed, std::vector<int>{fd});

  // Moving onto a descriptor closes the one it held.
  const int a = OpenNull();
  // Opened while a is still open, so the two numbers differ and a's closing can be told from b's.
  const int b = OpenNull();
  UniqueFd held(a);
  held = UniqueFd(b);
  EXPECT_FALSE(IsOpen(a));
  EXPECT_TRUE(IsOpen(b));
  // Released, it is the caller's.
  EXPECT_EQ(held.release(), b);
  EXPECT_FALSE(held.valid());
  EXPECT_TRUE(IsOpen(b));
  close(b);
  // b is missing because the plain close above bypasses calls. The kernel hands out the lowest
  // free number, so a may equal fd and the list hold it twice.
  EXPECT_EQ(calls.closed, (std::vector<int>{fd, a}));
}

TEST(UniqueFd, AFailedCloseIsReportedAndNotTriedAgain) {
  CloseCalls calls;
  SystemCallsInPlace in_place(calls);
  const int fd = OpenNull();
  ASSERT_GE(fd, 0);
  calls.fail = {fd};
  {
    UniqueFd file(fd);
    EXPECT_EQ(file.Close(), EIO);
    EXPECT_FALSE(file.valid());
    // The first Close gave up the number despite EIO. Linux frees a descriptor even when close
    // fails, so a second try could close one opened since.
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(calls.closed, std::vector<int>{fd});
  EXPECT_EQ(UniqueFd(-5).get(), -1);
  EXPECT_EQ(UniqueFd().Close(), 0);
}

TEST(UniqueMapping, IsUnmappedOnceAndMovesWithItsSize) {
  UniqueMapping mapping = UniqueMapping::SharedAnonymous(4096);
  ASSERT_TRUE(mapping.valid());
  // Kept raw because the address is still needed once no mapping owns it, for the msync probe at
  // the end.
  char* address = mapping.get();
  address[0] = 'x';
  UniqueMapping moved(std::move(mapping));
  EXPECT_FALSE(mapping.valid());
  EXPECT_EQ(mapping.size(), 0u);
  EXPECT_EQ(moved.get(), address);
  EXPECT_EQ(moved.size(), 4096u);
  EXPECT_EQ(moved.get()[0], 'x');
  moved = UniqueMapping();
  EXPECT_FALSE(moved.valid());
  // The pages are gone: the kernel no longer knows the address.
  EXPECT_NE(msync(address, 4096, MS_ASYNC), 0);
}

}  // namespace
}  // namespace zambbs::host
