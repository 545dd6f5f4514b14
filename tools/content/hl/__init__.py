"""Hop Lark content generators: small deterministic writers for PNG, WAV and JSON."""
