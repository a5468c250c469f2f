/* An ALSA control plug-in for the tests: a card with the "Master" and "Capture" volumes and
 * switches and an enumerated capture-source control of three items ("Mic", "Line", "CD"; named
 * by the configuration's "source", "Capture Source" when none is given), kept in a file that
 * every process opening the plug-in shares, so a level set by one program reaches the others as
 * a control event, as a sound card's driver sends it. The file holds five numbers (master volume,
 * master switch, capture volume, capture switch, capture-source item); changes are seen through
 * inotify on it. */

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#define COUNT 5
#define SOURCE 4 /* the key of the capture-source control */
#define ITEMS 3

static const char* const kItems[ITEMS] = {"Mic", "Line", "CD"};

typedef struct
{
    snd_ctl_ext_t ext;
    char* file;
    const char* names[COUNT];
    char source[64];
    int inotify;
    int subscribed;
    long values[COUNT];
    int pending[COUNT]; /* controls whose change is still to be read as an event */
} Levels;

static void Load(const Levels* levels, long values[COUNT])
{
    FILE* in = fopen(levels->file, "r");
    for (int i = 0; i < COUNT; ++i) {
        values[i] = i == SOURCE ? 0 : (i % 2) ? 1 : 50;
    }
    if (in) {
        for (int i = 0; i < COUNT && fscanf(in, "%ld", &values[i]) == 1; ++i) {
        }
        fclose(in);
    }
}

static int Store(const Levels* levels, const long values[COUNT])
{
    char temporary[4096];
    snprintf(temporary, sizeof(temporary), "%s.%d", levels->file, (int)getpid());
    FILE* out = fopen(temporary, "w");
    if (!out) {
        return -errno;
    }
    fprintf(out, "%ld %ld %ld %ld %ld\n", values[0], values[1], values[2], values[3], values[4]);
    fclose(out);
    return rename(temporary, levels->file) == 0 ? 0 : -errno;
}

static void Close(snd_ctl_ext_t* ext)
{
    Levels* levels = ext->private_data;
    close(levels->inotify);
    free(levels->file);
    free(levels);
}

static int ElemCount(snd_ctl_ext_t* ext)
{
    (void)ext;
    return COUNT;
}

static int ElemList(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
{
    const Levels* levels = ext->private_data;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, levels->names[offset]);
    return 0;
}

static snd_ctl_ext_key_t FindElem(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
{
    const Levels* levels = ext->private_data;
    for (int i = 0; i < COUNT; ++i) {
        if (strcmp(snd_ctl_elem_id_get_name(id), levels->names[i]) == 0) {
            return (snd_ctl_ext_key_t)i;
        }
    }
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

static int GetAttribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* access,
                        unsigned int* count)
{
    (void)ext;
    *type = key == SOURCE ? SND_CTL_ELEM_TYPE_ENUMERATED
            : (key % 2)   ? SND_CTL_ELEM_TYPE_BOOLEAN
                          : SND_CTL_ELEM_TYPE_INTEGER;
    *access = SND_CTL_EXT_ACCESS_READWRITE;
    *count = 1;
    return 0;
}

static int GetIntegerInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* low, long* high, long* step)
{
    (void)ext;
    *low = 0;
    *high = (key % 2) ? 1 : 100;
    *step = 1;
    return 0;
}

static int ReadInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    Levels* levels = ext->private_data;
    Load(levels, levels->values);
    *value = levels->values[key];
    return 0;
}

static int WriteInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    Levels* levels = ext->private_data;
    long values[COUNT];
    Load(levels, values);
    if (values[key] == *value) {
        return 0;
    }
    values[key] = *value;
    const int rc = Store(levels, values);
    return rc < 0 ? rc : 1;
}

static int GetEnumeratedInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items)
{
    (void)ext;
    (void)key;
    *items = ITEMS;
    return 0;
}

static int GetEnumeratedName(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int item, char* name,
                             size_t length)
{
    (void)ext;
    (void)key;
    if (item >= ITEMS) {
        return -EINVAL;
    }
    snprintf(name, length, "%s", kItems[item]);
    return 0;
}

static int ReadEnumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* item)
{
    long value = 0;
    ReadInteger(ext, key, &value);
    *item = (unsigned int)value;
    return 0;
}

static int WriteEnumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* item)
{
    if (*item >= ITEMS) {
        return -EINVAL;
    }
    long value = (long)*item;
    return WriteInteger(ext, key, &value);
}

static void SubscribeEvents(snd_ctl_ext_t* ext, int subscribe)
{
    Levels* levels = ext->private_data;
    levels->subscribed = subscribe;
}

/* The file's changes since the last look become pending events, one per control that changed. */
static void Look(Levels* levels)
{
    char buffer[4096];
    int changed = 0;
    while (read(levels->inotify, buffer, sizeof(buffer)) > 0) {
        changed = 1;
    }
    if (!changed) {
        return;
    }
    long values[COUNT];
    Load(levels, values);
    for (int i = 0; i < COUNT; ++i) {
        if (values[i] != levels->values[i]) {
            levels->values[i] = values[i];
            levels->pending[i] = levels->subscribed;
        }
    }
}

static int ReadEvent(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* mask)
{
    Levels* levels = ext->private_data;
    Look(levels);
    for (int i = 0; i < COUNT; ++i) {
        if (levels->pending[i]) {
            levels->pending[i] = 0;
            snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
            snd_ctl_elem_id_set_name(id, levels->names[i]);
            *mask = SND_CTL_EVENT_MASK_VALUE;
            return 1;
        }
    }
    return -EAGAIN;
}

static int PollRevents(snd_ctl_ext_t* ext, struct pollfd* fds, unsigned int count, unsigned short* revents)
{
    Levels* levels = ext->private_data;
    *revents = 0;
    for (unsigned int i = 0; i < count; ++i) {
        *revents |= fds[i].revents;
    }
    for (int i = 0; i < COUNT; ++i) {
        if (levels->pending[i]) {
            *revents |= POLLIN;
        }
    }
    return 0;
}

static const snd_ctl_ext_callback_t kCallbacks = {
    .close = Close,
    .elem_count = ElemCount,
    .elem_list = ElemList,
    .find_elem = FindElem,
    .get_attribute = GetAttribute,
    .get_integer_info = GetIntegerInfo,
    .read_integer = ReadInteger,
    .write_integer = WriteInteger,
    .get_enumerated_info = GetEnumeratedInfo,
    .get_enumerated_name = GetEnumeratedName,
    .read_enumerated = ReadEnumerated,
    .write_enumerated = WriteEnumerated,
    .subscribe_events = SubscribeEvents,
    .read_event = ReadEvent,
    .poll_revents = PollRevents,
};

__attribute__((visibility("default"))) SND_CTL_PLUGIN_DEFINE_FUNC(orbelle_test_levels)
{
    (void)root;
    const char* file = NULL;
    const char* source = "Capture Source";
    snd_config_iterator_t i, next;
    snd_config_for_each(i, next, conf)
    {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* key = NULL;
        if (snd_config_get_id(n, &key) < 0) {
            continue;
        }
        if (strcmp(key, "file") == 0) {
            snd_config_get_string(n, &file);
        } else if (strcmp(key, "source") == 0) {
            snd_config_get_string(n, &source);
        }
    }
    if (!file) {
        return -EINVAL;
    }
    Levels* levels = calloc(1, sizeof(Levels));
    if (!levels) {
        return -ENOMEM;
    }
    levels->file = strdup(file);
    snprintf(levels->source, sizeof(levels->source), "%s", source);
    levels->names[0] = "Master Playback Volume";
    levels->names[1] = "Master Playback Switch";
    levels->names[2] = "Capture Volume";
    levels->names[3] = "Capture Switch";
    levels->names[SOURCE] = levels->source;
    Load(levels, levels->values);
    Store(levels, levels->values);
    /* The file is replaced whole on every change: the folder is watched for it coming in. */
    char folder[4096];
    snprintf(folder, sizeof(folder), "%s", file);
    char* slash = strrchr(folder, '/');
    if (slash) {
        *slash = '\0';
    }
    levels->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(levels->inotify, slash ? folder : ".", IN_MOVED_TO | IN_CLOSE_WRITE);
    levels->ext.version = SND_CTL_EXT_VERSION;
    levels->ext.card_idx = 0;
    strcpy(levels->ext.id, "TestLevels");
    strcpy(levels->ext.driver, "TestLevels");
    strcpy(levels->ext.name, "Test levels");
    strcpy(levels->ext.longname, "Levels shared through a file");
    strcpy(levels->ext.mixername, "TestLevels");
    levels->ext.poll_fd = levels->inotify;
    levels->ext.callback = &kCallbacks;
    levels->ext.private_data = levels;
    const int rc = snd_ctl_ext_create(&levels->ext, name, mode);
    if (rc < 0) {
        close(levels->inotify);
        free(levels->file);
        free(levels);
        return rc;
    }
    *handlep = levels->ext.handle;
    return 0;
}

__attribute__((visibility("default"))) SND_CTL_PLUGIN_SYMBOL(orbelle_test_levels)
