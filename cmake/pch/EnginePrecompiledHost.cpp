// The target that builds the libraries' precompiled header; every library reuses it.
