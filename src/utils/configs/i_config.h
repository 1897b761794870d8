#pragma once

namespace Utils::Configs {

// A configuration asset that ConfigLoader finds by id. Ids are unique within one kind.
class IConfig {
public:
    virtual ~IConfig() = default;
    virtual int Id() const = 0;
};

}  // namespace Utils::Configs
