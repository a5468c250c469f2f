#pragma once

// The AMD AMF runtime as the hardware decoder uses it, declared by us from what it uses: the two
// exports of the runtime library and the interfaces they hand out, as abstract classes with only
// the methods called. Every interface object is reference counted (Acquire/Release); the factory
// belongs to the runtime and is not counted. Property names are UTF-16 texts.

#include <cstddef>
#include <cstdint>

namespace amf {

typedef int AMF_RESULT;
typedef int64_t amf_int64;

enum : AMF_RESULT
{
    AMF_OK = 0,
    AMF_FAIL = 1,
    AMF_INVALID_ARG = 4,
    AMF_NO_INTERFACE = 8,
    AMF_NOT_FOUND = 11,
    AMF_NOT_INITIALIZED = 13,
    AMF_EOF = 23,
    AMF_REPEAT = 24,
    AMF_INPUT_FULL = 25,
    AMF_RESOLUTION_CHANGED = 26,
    AMF_NEED_MORE_INPUT = 44,
};

enum AMF_MEMORY_TYPE : int
{
    AMF_MEMORY_UNKNOWN = 0,
    AMF_MEMORY_HOST = 1,
    AMF_MEMORY_DX11 = 3,
};

enum AMF_SURFACE_FORMAT : int
{
    AMF_SURFACE_UNKNOWN = 0,
    AMF_SURFACE_NV12 = 1,
};

enum AMF_PLANE_TYPE : int
{
    AMF_PLANE_Y = 2,
    AMF_PLANE_UV = 3,
};

enum AMF_DX_VERSION : int
{
    AMF_DX11_0 = 110,
};

enum AMF_ACCELERATION_TYPE : int
{
    AMF_ACCEL_NOT_SUPPORTED = -1,
    AMF_ACCEL_HARDWARE = 0,
    AMF_ACCEL_GPU = 1,
    AMF_ACCEL_SOFTWARE = 2,
};

enum AMF_VARIANT_TYPE : int
{
    AMF_VARIANT_EMPTY = 0,
    AMF_VARIANT_INT64 = 2,
    AMF_VARIANT_DOUBLE = 3,
    AMF_VARIANT_SIZE = 5,
    AMF_VARIANT_INTERFACE = 10,
};

// Interfaces a QueryInterface may be asked for.
enum AMF_INTERFACE_ID : int
{
    AMF_IID_DATA = 1,
    AMF_IID_BUFFER = 2,
    AMF_IID_SURFACE = 3,
};

struct AMFSize
{
    int32_t width;
    int32_t height;
};

class AMFInterface;

struct AMFVariantStruct
{
    AMF_VARIANT_TYPE type;
    union {
        amf_int64 int64Value;
        double doubleValue;
        AMFSize sizeValue;
        AMFInterface* pInterface;
    };
};

class AMFInterface
{
public:
    virtual long Acquire() = 0;
    virtual long Release() = 0;
    virtual AMF_RESULT QueryInterface(AMF_INTERFACE_ID id, void** object) = 0;
};

class AMFPropertyStorage : public AMFInterface
{
public:
    // The value is copied; an interface value is acquired by the storage.
    virtual AMF_RESULT SetProperty(const char16_t* name, const AMFVariantStruct& value) = 0;
    // AMF_NOT_FOUND when the property is absent; an interface value comes acquired.
    virtual AMF_RESULT GetProperty(const char16_t* name, AMFVariantStruct* value) const = 0;
};

class AMFData : public AMFPropertyStorage
{
public:
    virtual AMF_MEMORY_TYPE GetMemoryType() = 0;
    // Moves the data into memory of `type` (host memory here); the object stays the same.
    virtual AMF_RESULT Convert(AMF_MEMORY_TYPE type) = 0;
};

class AMFBuffer : public AMFData
{
public:
    virtual size_t GetSize() = 0;
    virtual void* GetNative() = 0;
};

class AMFPlane : public AMFInterface
{
public:
    virtual void* GetNative() = 0;
    virtual int32_t GetPixelSizeInBytes() = 0;
    virtual int32_t GetOffsetX() = 0;
    virtual int32_t GetOffsetY() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetHPitch() = 0;
};

class AMFSurface : public AMFData
{
public:
    // Not acquired: the plane lives as long as the surface.
    virtual AMFPlane* GetPlane(AMF_PLANE_TYPE type) = 0;
};

class AMFIOCaps : public AMFInterface
{
public:
    virtual void GetWidthRange(int32_t* minWidth, int32_t* maxWidth) const = 0;
    virtual void GetHeightRange(int32_t* minHeight, int32_t* maxHeight) const = 0;
    virtual int32_t GetNumOfFormats() const = 0;
    virtual AMF_RESULT GetFormatAt(int32_t index, AMF_SURFACE_FORMAT* format, bool* native) const = 0;
    virtual int32_t GetNumOfMemoryTypes() const = 0;
    virtual AMF_RESULT GetMemoryTypeAt(int32_t index, AMF_MEMORY_TYPE* memory, bool* native) const = 0;
};

class AMFCaps : public AMFPropertyStorage
{
public:
    virtual AMF_ACCELERATION_TYPE GetAccelerationType() const = 0;
    virtual AMF_RESULT GetInputCaps(AMFIOCaps** input) = 0;
    virtual AMF_RESULT GetOutputCaps(AMFIOCaps** output) = 0;
};

class AMFCompute : public AMFInterface
{
public:
    virtual AMF_RESULT FinishQueue() = 0;
};

class AMFComponent : public AMFPropertyStorage
{
public:
    virtual AMF_RESULT Init(AMF_SURFACE_FORMAT format, int32_t width, int32_t height) = 0;
    virtual AMF_RESULT ReInit(int32_t width, int32_t height) = 0;
    virtual AMF_RESULT Terminate() = 0;
    virtual AMF_RESULT Drain() = 0;
    virtual AMF_RESULT Flush() = 0;
    virtual AMF_RESULT SubmitInput(AMFData* input) = 0;
    // The next decoded output, acquired for the caller; null with AMF_REPEAT when none is ready.
    virtual AMF_RESULT QueryOutput(AMFData** output) = 0;
    virtual AMF_RESULT GetCaps(AMFCaps** caps) = 0;
};

class AMFContext : public AMFPropertyStorage
{
public:
    virtual AMF_RESULT Terminate() = 0;
    virtual AMF_RESULT InitDX11(void* device, AMF_DX_VERSION version) = 0;
    virtual AMF_RESULT AllocBuffer(AMF_MEMORY_TYPE type, size_t size, AMFBuffer** buffer) = 0;
    virtual AMF_RESULT GetCompute(AMF_MEMORY_TYPE type, AMFCompute** compute) = 0;
};

class AMFFactory
{
public:
    virtual AMF_RESULT CreateContext(AMFContext** context) = 0;
    virtual AMF_RESULT CreateComponent(AMFContext* context, const char16_t* id, AMFComponent** component) = 0;
};

} // namespace amf

extern "C" {
typedef amf::AMF_RESULT (*AMFInit_Fn)(uint64_t version, amf::AMFFactory** factory);
typedef amf::AMF_RESULT (*AMFQueryVersion_Fn)(uint64_t* version);
}
