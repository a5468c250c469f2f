// RegistryHive
