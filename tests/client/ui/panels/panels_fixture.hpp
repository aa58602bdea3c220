#pragma once

// A headless 320 by 180 screen, a folder of its own for the settings files, and a link over a
// scripted transport whose sent requests the test reads back.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "client/network/network_client.hpp"
#include "tests/support/connected_link.hpp"
#include "tests/support/fake_client_transport.hpp"
#include "tests/support/screen_fixture.hpp"

namespace kasdor {

class PanelsTest : public ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kasdor-panels-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    client = testing::connected_fake_link(net);
  }
  void TearDown() override {
    ScreenTest::TearDown();
    client.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::vector<Dictionary> sent_of(const std::string& type) const {
    return net.wires.back()->sent_payloads(type);
  }
  std::size_t sent_count() const { return net.wires.back()->sent.size(); }

  static std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
  }

  std::filesystem::path dir;
  testing::FakeNetwork net;
  std::shared_ptr<NetworkClient> client;
};

} // namespace kasdor
