#pragma once

#include <gtest/gtest.h>

#include "engine/wide_vectors.h"

namespace zandrel::testing {

// A test run with the searches' 32-byte vector paths (where the processor has them) and with
// their 16-byte paths only: instantiate it with ::testing::Bool() and VectorWidthName.
class VectorWidthTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { before_ = wide_vectors_detail::UseWideVectors(GetParam()); }
  void TearDown() override { wide_vectors_detail::UseWideVectors(before_); }

 private:
  bool before_ = true;
};

inline std::string VectorWidthName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Wide" : "Narrow";
}

}  // namespace zandrel::testing
