#include "foundation/BuiltinPicture.h"

#include "platform/vcl/Classes.h"
#include "resources/BuiltinPictures.h"

bool LoadBuiltinPicture(TPicture* picture, std::string_view name)
{
    const std::string_view data = BuiltinResources::Picture(name);
    if (!picture || data.empty()) {
        return false;
    }
    TMemoryStream stream;
    stream.WriteBuffer(data.data(), static_cast<int>(data.size()));
    stream.SetPosition(0);
    picture->LoadFromStream(&stream);
    return true;
}
