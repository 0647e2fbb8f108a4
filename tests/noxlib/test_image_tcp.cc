// Shared images on a server reached over TCP.  Such a server cannot tell
// who the client is, so it may attach only segments that anyone may read
// and write, and ours are private to this user: the attach is refused,
// images fall back to normal ones and shared memory goes off, and no
// segment is left behind.  The same server reached through its local
// socket attaches them, and `ipcs -m` shows each with mode 600 and marked
// for removal.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "layer_child.h"
#include "support/logcapture.h"
#include "support/xserver.h"
#include "test_draw_pixels.h"

using noxtest::in_child;

namespace {

// An Xvfb that listens on TCP as well as on its local socket.
class TcpServer {
 public:
  bool running() const { return server_.running(); }
  std::string tcp_display() const { return "localhost" + server_.display(); }
  const std::string &local_display() const { return server_.display(); }

 private:
  ruxtest::XServer server_{ruxtest::XServerOptions(24, 640, 480).listen_tcp()};
};

bool reachable(const std::string &display) {
  Display *d = XOpenDisplay(display.c_str());
  if (d) XCloseDisplay(d);
  return d != nullptr;
}

// The rows of an ipcs listing, split into words; the headings are left
// out (every row starts with a key or an id, both digits).
std::vector<std::vector<std::string>> ipcs(const char *options) {
  std::vector<std::vector<std::string>> rows;
  std::FILE *out = popen((std::string("ipcs ") + options).c_str(), "r");
  if (!out) return rows;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    for (std::string word; words >> word;) row.push_back(word);
    if (!row.empty() && std::isdigit(static_cast<unsigned char>(row[0][0]))) rows.push_back(row);
  }
  pclose(out);
  return rows;
}

// The segments this process created that still exist: shmid, owner, cpid.
std::vector<std::string> own_segments() {
  std::vector<std::string> ids;
  for (const auto &row : ipcs("-m -p"))
    if (row.size() >= 3 && row[2] == std::to_string(getpid())) ids.push_back(row[0]);
  return ids;
}

// The row of `ipcs -m` for a segment: key, shmid, owner, perms, bytes,
// nattch, status; empty when there is none.
std::vector<std::string> segment_row(int shmid) {
  for (const auto &row : ipcs("-m"))
    if (row.size() >= 6 && row[1] == std::to_string(shmid)) return row;
  return {};
}

int socket_family(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) return -1;
  return address.ss_family;
}

void fill_pattern(NoxImage *image) {
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      nox_image_put_pixel(image, x, y, ilvouint32(0x040302 * (x + 1) + 0x20 * y));
}

class ImageOverTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.running()) GTEST_SKIP() << "Xvfb cannot listen on TCP here";
    if (!reachable(server_.tcp_display()))
      GTEST_SKIP() << "no TCP connection to " << server_.tcp_display() << " here";
  }
  TcpServer server_;
};

TEST_F(ImageOverTcp, RefusedSegmentsFallBackToNormalImages) {
  in_child([&] {
    noxtest::start_layer(server_.tcp_display());
    int family = socket_family(ConnectionNumber(nox_display));
    ASSERT_TRUE(family == AF_INET || family == AF_INET6) << "family " << family;
    int opcode, event, error;
    ASSERT_TRUE(XQueryExtension(nox_display, "MIT-SHM", &opcode, &event, &error))
        << "the server offers shared memory; it only cannot reach ours";
    nox_set_use_xshm(TRUE);
    NoxVisual *visual = nox_visual_get_system();

    ruxtest::LogCapture log;
    NoxImage *image = nox_image_new(NOX_IMAGE_FASTEST, visual, 5, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, NOX_IMAGE_NORMAL);
    EXPECT_FALSE(nox_get_use_xshm()) << "shared memory is off for good";
    EXPECT_TRUE(own_segments().empty()) << "the refused segment was removed";
    EXPECT_EQ(nox_image_new(NOX_IMAGE_SHARED, visual, 5, 3), nullptr);
    EXPECT_EQ(log.entries().size(), 0u) << log.dump();

    // The fallback travels with the request and arrives whole.
    fill_pattern(image);
    drawtest::Canvas canvas(7, 5);
    nox_draw_image(canvas.pixmap(), canvas.gc(), image, 0, 0, 1, 1, -1, -1);
    EXPECT_EQ(canvas.drawn(), drawtest::rectangle(1, 1, 5, 3));
    for (int y = 0; y < 3; y++)
      for (int x = 0; x < 5; x++)
        EXPECT_EQ(canvas.at(x + 1, y + 1), ilvouint32(0x040302 * (x + 1) + 0x20 * y))
            << x << "," << y;
    nox_image_destroy(image);
  });
}

TEST_F(ImageOverTcp, TheLocalSocketAttachesPrivateSegments) {
  in_child([&] {
    noxtest::start_layer(server_.local_display());
    ASSERT_EQ(socket_family(ConnectionNumber(nox_display)), AF_UNIX);
    nox_set_use_xshm(TRUE);
    NoxImage *image = nox_image_new(NOX_IMAGE_SHARED, nox_visual_get_system(), 5, 3);
    ASSERT_NE(image, nullptr);
    int shmid = nox_image_private(image)->x_shm_info->shmid;
    std::vector<std::string> row = segment_row(shmid);
    ASSERT_GE(row.size(), 7u) << "no row for segment " << shmid << " in ipcs -m";
    EXPECT_EQ(row[3], "600") << "perms";
    EXPECT_EQ(row[5], "2") << "attached by us and the server";
    EXPECT_EQ(row[6], "dest") << "marked for removal";
    EXPECT_EQ(own_segments(), std::vector<std::string>{std::to_string(shmid)});
    nox_image_destroy(image);
    nox_flush();
    EXPECT_TRUE(segment_row(shmid).empty()) << "the segment is gone";
  });
}

}  // namespace
