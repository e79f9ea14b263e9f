#pragma once
#include <memory>
#include <optional>
#include <string>

#include "host/models/model.h"
#include "host/models/model_desc.h"

namespace vorla::models {

Model BuildModel(const std::string& name, const ModelDesc& desc);

// Parses and builds in one go; a bad description comes back as the error and no model.
std::optional<ContentError> BuildModelFromText(const std::string& name, const std::string& file,
                                               const std::string& text, Model& out);

}  // namespace vorla::models
