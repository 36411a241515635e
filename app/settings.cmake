# The settings file and the in-memory settings.
